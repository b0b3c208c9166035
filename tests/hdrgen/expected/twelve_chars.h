
/*  Www Mmm dd hh:mm:ss yyyy  */ 

int blk_user_data_size = 0;

#define  SIG_AR_SIZE  17

unsigned char sig_array[SIG_AR_SIZE] = { 
'T','w','e','l','v','e',' ','c','h','a','r','s',  /* the signature */ 
   0,   0,  17,   0,  20    /*--- 12 ---*/
 }; 

unsigned long (*blkfunc)( char *, int, unsigned long) =  chksum32 ; 
