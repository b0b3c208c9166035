
/*  Www Mmm dd hh:mm:ss yyyy  */ 

int blk_user_data_size = 1;

#define  SIG_AR_SIZE  25

unsigned char sig_array[SIG_AR_SIZE] = { 
't','w','e','n','t','y',' ','c','h','a','r','a','c','t','e','r',' ','s','i','g',  /* the signature */ 
   0,   0,  25,   1,  20    /*--- 20 ---*/
 }; 

unsigned long (*blkfunc)( char *, int, unsigned long) =  chksum8 ; 
