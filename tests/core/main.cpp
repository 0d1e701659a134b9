#include <QtGlobal>

int runUnitsTests(int argc, char** argv);
int runWizardStateTests(int argc, char** argv);
int runThumbnailRulesTests(int argc, char** argv);

// The core links no Qt, so its tests need no application object: each test class runs in turn.
int main(int argc, char** argv) {
    int failures = 0;
    failures += runUnitsTests(argc, argv);
    failures += runWizardStateTests(argc, argv);
    failures += runThumbnailRulesTests(argc, argv);
    return qMin(failures, 127);
}
