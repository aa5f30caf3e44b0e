/*
 * Settles in two steps whether an archived file takes the place of one on disk.
 * replaces_existing_file gathers the order of the write times and, where it matters, of the
 * versions into a FileComparison; decide_replacement turns that into yes or no without querying
 * the system. The archived file comes first in both comparisons, so a positive order means that it
 * is ahead.
 */
#include "engine/overwrite_decision.h"

namespace {

using format::ComparisonRule;
using format::OverwriteMode;

// Whether an order of the archived file against the existing one passes
// the mode's test.
bool passes(OverwriteMode mode, int order) {
    switch (mode) {
        case OverwriteMode::if_newer: return order > 0;
        case OverwriteMode::if_newer_or_equal: return order >= 0;
        case OverwriteMode::if_older: return order < 0;
        default: return false;
    }
}

bool rule_compares_versions(ComparisonRule rule) {
    return rule == ComparisonRule::version || rule == ComparisonRule::version_and_last_write_time;
}

}  // namespace

bool decide_replacement(OverwriteMode mode, ComparisonRule rule, const FileComparison& comparison) {
    if (mode == OverwriteMode::always) return true;
    if (mode == OverwriteMode::never) return false;
    bool time_passes = passes(mode, comparison.time_order);
    bool version_passes = passes(mode, comparison.version_order);
    switch (rule) {
        case ComparisonRule::last_write_time: return time_passes;
        // An existing file without a version has nothing to compare and gives way. With one, equal
        // versions give order 0, which fails if_newer but passes if_newer_or_equal.
        case ComparisonRule::version: return !comparison.existing_versioned || version_passes;
        case ComparisonRule::version_and_last_write_time:
            return comparison.existing_versioned ? version_passes && time_passes : time_passes;
        default: return true;
    }
}

bool replaces_existing_file(OverwriteMode mode, ComparisonRule rule, const format::FileRecord& record,
                            const char* path, const FILETIME& existing_write_time) {
    FileComparison comparison = {};
    FILETIME archived_time = as_file_time(record.last_write_time);
    comparison.time_order = CompareFileTime(&archived_time, &existing_write_time);
    // The version query is left out when the mode or the rule settles the matter without it; the
    // version fields then stay zero and do not affect the decision.
    if (mode != OverwriteMode::always && mode != OverwriteMode::never && rule_compares_versions(rule)) {
        FileVersion existing = query_file_version(path);
        comparison.existing_versioned = existing.found;
        comparison.version_order =
            compare_versions(record.version_high, record.version_low, existing.high, existing.low);
    }
    return decide_replacement(mode, rule, comparison);
}
