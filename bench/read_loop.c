/* The least any reader of standard input can cost: read(2) in blocks of the
 * size given in KiB (64 unless given), doing nothing with the bytes. */
#include <stdlib.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const size_t block_size = (size_t)(argc > 1 ? atoi(argv[1]) : 64) * 1024;
    char* block = malloc(block_size);
    ssize_t count = 0;
    if (block == NULL) {
        return 1;
    }
    while ((count = read(STDIN_FILENO, block, block_size)) > 0) {
    }
    free(block);
    return count < 0;
}
