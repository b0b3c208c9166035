
/*  Www Mmm dd hh:mm:ss yyyy  */ 

int blk_user_data_size = 0;

#define  SIG_AR_SIZE  16

unsigned char sig_array[SIG_AR_SIZE] = { 
'E','i','g','h','t',' ','c','h',  /* the signature */ 
   0,   0,  16,   0,  20,   0,   0,   0    /*--- 8 ---*/
 }; 

unsigned long (*blkfunc)( char *, int, unsigned long) =  chksum32 ; 
