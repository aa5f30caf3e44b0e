// The record interpreter: applies the setup script's records, in file order,
// to the installer state. It shows no messages and has no results: the
// package checksum has vouched for the script, and the walk and the payload
// decoders keep every read inside it.
#pragma once
#include <stdint.h>

// Every record before the end marker; a record that would run past the
// script's end ends the walk with the records before it applied.
void interpret_setup_script(const uint8_t* script, uint32_t size);

// One record; types outside 1..16 are skipped.
void interpret_script_record(int32_t type, const uint8_t* payload, uint32_t size);
