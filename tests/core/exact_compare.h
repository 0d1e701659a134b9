#pragma once

#include <QByteArray>
#include <QTest>
#include <type_traits>

// QCOMPARE treats floats as equal within a relative 1e-5, which would hide exactly the single/double differences
// these rules are about; here every bit counts and a failure shows all 17 digits.
#define QCOMPARE_EXACT(actual, expected)                                                                               \
    do {                                                                                                               \
        const auto actualValue_ = (actual);                                                                            \
        const auto expectedValue_ = (expected);                                                                        \
        static_assert(std::is_same_v<decltype(actualValue_), decltype(expectedValue_)>, "compare like with like");     \
        QVERIFY2(actualValue_ == expectedValue_,                                                                       \
                 QByteArray("got " + QByteArray::number(actualValue_, 'g', 17) + ", expected " +                       \
                            QByteArray::number(expectedValue_, 'g', 17))                                               \
                     .constData());                                                                                    \
    } while (false)
