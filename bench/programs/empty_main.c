/* The smallest program: the start-up bench times it with and without the
 * start-up guard. */
int main(void) { return 0; }
