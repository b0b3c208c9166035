/* A shared library that the program links. */
const char *greet(void);

const char *greet(void) {
    return "hello from greet";
}
