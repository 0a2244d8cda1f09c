/* The least any reader of standard input can cost: read(2) in blocks of
 * 64 KiB, the yardstick of the reader's goals, doing nothing with the bytes. */
#include <unistd.h>

enum { block_size = 64 * 1024 };

int main(void) {
    static char block[block_size];
    ssize_t count;
    while ((count = read(STDIN_FILENO, block, sizeof block)) > 0) {
    }
    return count < 0;
}
