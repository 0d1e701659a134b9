// quavrel-decoder: the program's picture decoding worker, started by the programs' pool (beside them in a build, in
// libexec/quavrel-thumbnailer/ once installed).
#include "worker.h"

int main(int argc, char** argv) {
    return decoding::RunWorker(argc, argv, {});
}
