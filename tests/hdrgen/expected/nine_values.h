
/*  Www Mmm dd hh:mm:ss yyyy  */ 

int blk_user_data_size = 1;

#define  SIG_AR_SIZE  17

unsigned char sig_array[SIG_AR_SIZE] = { 
'E','i','g','h','t',' ','c','h',  /* the signature */ 
   0,   0,  17,   1,  20,   0,   0,   0,   /*--- 8 ---*/
   0    /*--- 16 ---*/
 }; 

unsigned long (*blkfunc)( char *, int, unsigned long) =  chksum32 ; 
