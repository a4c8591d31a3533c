#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <string_view>

namespace markora {

// Each stored enumeration specialises EnumTraits with its type name and its value names in
// declaration order; the helpers below give the stored text and the diagnostic text form.
template<typename E> struct EnumTraits;

template<typename E> constexpr std::size_t enumCount()
{
    return EnumTraits<E>::names.size();
}

template<typename E> constexpr auto enumValues()
{
    std::array<E, enumCount<E>()> values {};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<E>(i);
    return values;
}

template<typename E> QString enumName(E value)
{
    const auto index = static_cast<std::size_t>(value);
    if (index >= enumCount<E>())
        return {};
    const std::u16string_view name = EnumTraits<E>::names[index];
    return QString::fromUtf16(name.data(), qsizetype(name.size()));
}

// "Type.value", the diagnostic text form of a value.
template<typename E> QString enumDebugText(E value)
{
    const std::u16string_view type = EnumTraits<E>::typeName;
    return QString::fromUtf16(type.data(), qsizetype(type.size())) + u'.' + enumName(value);
}

template<typename E> std::optional<E> enumFromName(QStringView text)
{
    for (std::size_t i = 0; i < enumCount<E>(); ++i) {
        const std::u16string_view name = EnumTraits<E>::names[i];
        if (text == QStringView(name.data(), qsizetype(name.size())))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

template<typename E> E enumFromName(QStringView text, E fallback)
{
    return enumFromName<E>(text).value_or(fallback);
}

} // namespace markora
