// The one statistic the benchmarks report of their rounds.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace bench {

// The median of the values (the upper one of the middle two for an even count); NAN when there are none.
inline double Median(std::vector<double> v) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace bench
