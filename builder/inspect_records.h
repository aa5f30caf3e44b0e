// The script records of a package decoded into report values.
#pragma once
#include "readers/script_records.h"
#include "report_value.h"

namespace build {

Value describe_record(const ScriptRecord& record);

}  // namespace build
