// The uninstaller image: the program without its archive, its archive offset
// cleared so that it starts in uninstall mode, showing the uninstaller icon.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Writes the image of the package (its bytes, as mapped) to the file at
// image_path. True only when the whole image was written: a package whose
// header names no archive inside it, a file that cannot be created or a
// write that fails gives false, and the caller must not use the file.
bool write_uninstaller_image(const uint8_t* package, size_t package_size, const char* image_path);
