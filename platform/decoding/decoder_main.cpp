// quavrel-decoder: the program's picture decoding worker, started by the program's pool beside it.
#include "worker.h"

int main(int argc, char** argv) {
    return decoding::RunWorker(argc, argv, {});
}
