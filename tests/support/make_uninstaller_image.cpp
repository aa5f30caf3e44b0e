// make-uninstaller-image PACKAGE IMAGE: writes the uninstaller image of a
// package with the stub's own image code, for end-to-end tests that run it.
#include <iostream>

#include "engine/uninstaller_image.h"
#include "package_writer.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make-uninstaller-image PACKAGE IMAGE\n";
        return 2;
    }
    testpkg::Bytes package = testpkg::read_file(argv[1]);
    if (!write_uninstaller_image(package.data(), package.size(), argv[2])) {
        std::cerr << "make-uninstaller-image: no image written for " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
