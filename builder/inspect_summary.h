// The short form of an inspect report: what a publisher checks before
// shipping a package (product, version, pages, languages, files, sizes,
// checksum, signature), taken from the full report.
#pragma once
#include "report_value.h"

namespace build {

Value summarize_report(const Value& report);

}  // namespace build
