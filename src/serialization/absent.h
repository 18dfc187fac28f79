#pragma once
// How "absent" is spelled across the serialization library, chosen once:
//
//  * Archives (CSerialize, SerializeText): a value that may be absent is a
//    std::optional. An absent typed array, record, list slot, dictionary key
//    or value is std::nullopt; a text is a std::string, for which absent and
//    empty are the same thing (both are stored as count 0). Lists, maps and
//    base arrays that a helper "creates when missing" are plain standard
//    containers: they are never missing.
//  * Containers (BetterList, CMyArray, BufferedList, ...): absent storage is
//    an empty storage vector (capacity 0), and an absent element is the
//    value-initialised element T{}: nullptr for pointers, std::nullopt for
//    optionals, a null engine::Handle. For value element types (numbers,
//    Vec3, ...) nothing counts as absent, so IsAbsent is always false.
#include <optional>
#include <type_traits>

namespace serialization_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

}  // namespace serialization_detail

template <class T>
bool IsAbsent(const T& v) {
  if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>) {
    return false;
  } else if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
    return v == nullptr;
  } else if constexpr (serialization_detail::IsOptional<T>::value) {
    return !v.has_value();
  } else if constexpr (requires { v == nullptr; }) {
    return v == nullptr;
  } else if constexpr (requires { static_cast<bool>(v); }) {
    return !static_cast<bool>(v);
  } else {
    return false;
  }
}
