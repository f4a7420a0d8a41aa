#include "TestMain.h"

// Libraries without widgets are tested under a plain QCoreApplication: a widget they reach for
// by accident aborts the test instead of quietly working.
int main(int argc, char** argv) {
    return vellis::testing::runAllTests<QCoreApplication>(argc, argv);
}
