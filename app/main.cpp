#include "forms.h"
#include "frmMain.h"

int main(int argc, char** argv) {
    return forms::Run<frmMain>(argc, argv);
}
