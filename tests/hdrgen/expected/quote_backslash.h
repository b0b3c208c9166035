
/*  Www Mmm dd hh:mm:ss yyyy  */ 

int blk_user_data_size = 0;

#define  SIG_AR_SIZE  18

unsigned char sig_array[SIG_AR_SIZE] = { 
'I','t','\'','s',' ','a',' ','\\',' ','t','e','s','t',  /* the signature */ 
   0,   0,  18,   0,  20    /*--- 13 ---*/
 }; 

unsigned long (*blkfunc)( char *, int, unsigned long) =  chksum32 ; 
