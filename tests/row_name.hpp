#pragma once

#include <gtest/gtest.h>

#include <string>

// Names each generated test after the name field of its table row, so that a
// failure says which case broke.
struct RowName {
    template <typename Row> std::string operator()(const testing::TestParamInfo<Row>& generated) const {
        return generated.param.name;
    }
};
