// Reading an inspect report in tests: a named field of an object.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "report_value.h"

inline const build::Value& field(const build::Value& value, const std::string& name) {
    for (const auto& [key, item] : value.items) {
        if (key == name) return item;
    }
    static const build::Value none;
    ADD_FAILURE() << "no field " << name;
    return none;
}
