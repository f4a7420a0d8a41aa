#include "TestMain.h"
#include "ui/application/VellisApplication.h"

// Widget libraries are tested in the program's own application object on the offscreen platform.
int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return vellis::testing::runAllTests<vellis::VellisApplication>(argc, argv);
}
