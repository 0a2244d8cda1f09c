/* The yardstick for start-up cost: the same job as stack-array, done in plain
 * C with stdio and without the strict checks of the input, so that a count of
 * its instructions shows what the job itself needs of a process. */
#include <stdio.h>
#include <stdlib.h>

enum { value_count = 10 };

int main(void) {
    int capacity = 0;
    if (scanf("%d", &capacity) != 1 || capacity < 0) {
        return EXIT_FAILURE;
    }
    int* cells = malloc(capacity > 0 ? (size_t)capacity * sizeof *cells : 1);
    if (cells == NULL) {
        return EXIT_FAILURE;
    }
    int top = -1;
    for (int i = 0; i < value_count; ++i) {
        int value = 0;
        if (scanf("%d", &value) != 1) {
            free(cells);
            return EXIT_FAILURE;
        }
        if (top == capacity - 1) {
            if (top == -1) {
                fputs("The Stack is empty\n", stdout);
            }
            for (int position = 0; position <= top; ++position) {
                printf("Stack [ %d ]= %d\n", position, cells[position]);
                fflush(stdout);
            }
            top = -1;
        }
        if (top < capacity - 1) {
            cells[++top] = value;
        }
    }
    free(cells);
    return fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
