
/*  Sat Dec 12 13:50:35 2026  */

int blk_user_data_size = 0;

#define SIG_AR_SIZE 18

/* Thirteen signature bytes followed by five more, eighteen in all, as SIG_AR_SIZE requires. */
unsigned char sig_array[SIG_AR_SIZE] = {
    'c', 'h', 'k', '_', 's', 'i', 'g', 'n', 'a', 't', 'u', 'r', 'e', /* the signature */
    0,   0,   18,  0,   20                                           /*--- 13 ---*/
};

unsigned long (*blkfunc)(char *, int, unsigned long) = chksum32;
