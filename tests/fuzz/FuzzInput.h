#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

namespace fuzzing {

// The fuzzer's bytes as a text. Most inputs are read as UTF-8, the way statements and typed
// dates arrive; an input that starts with a zero byte is read as raw UTF-16 instead, so lone
// surrogates and every other code unit reach the code under test as well.
inline QString textOf(const uint8_t* data, size_t size) {
    if (size > 0 && data[0] == 0) {
        QString text;
        text.reserve(qsizetype((size - 1) / 2));
        for (size_t i = 1; i + 1 < size; i += 2)
            text.append(QChar(char16_t(data[i] | (data[i + 1] << 8))));
        return text;
    }
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzzing
