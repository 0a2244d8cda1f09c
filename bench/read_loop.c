/* The least any reader of standard input can cost: read(2) in blocks of the
 * size given in KiB (64 unless given), doing nothing with the bytes. The
 * block is page-aligned, as the program's own buffer is: the kernel copies
 * into a block that malloc places 16 bytes past a page boundary, as glibc
 * does blocks of 256 KiB and more, about two fifths slower. */
#include <stdlib.h>
#include <unistd.h>

enum { page_size = 4096 };

int main(int argc, char** argv) {
    const size_t block_size = (size_t)(argc > 1 ? atoi(argv[1]) : 64) * 1024;
    char* block = aligned_alloc(page_size, block_size);
    ssize_t count = 0;
    if (block == NULL) {
        return 1;
    }
    while ((count = read(STDIN_FILENO, block, block_size)) > 0) {
    }
    free(block);
    return count < 0;
}
