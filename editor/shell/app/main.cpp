// The program's entry: the one application object, then the platform's start.

#include "editor/shell/app/the_app.h"

namespace {
CTheApp theApp;
}

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
