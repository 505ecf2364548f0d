#pragma once
// Generic helpers over sequences, lists and arrays: the element with the smallest computed value, the
// nearest component to a point, random picks, removals and shuffles, and one-line text.
//
// Collections in C++ terms: a "sequence" is any range; a "list" is a std::vector (it can shrink); an
// "array" is fixed-length storage, passed as std::span (std::array and built-in arrays work too).
// Picks and removals on an empty collection, and RemoveAt with an index outside the array, throw
// std::out_of_range with the message given below; nothing is changed then.
//
// Random sources: "shared" draws from fl::Random; the ShuffleListExtensions shuffles make a fresh
// generator per call with an automatic seed and never draw from fl::Random, so seeding fl::Random
// does not make them repeatable and they leave its sequence as it was.
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <ranges>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace OrvaneLibrary::Helpers::detail {

// Marks "no predicate" in FirstByGeneratedValue.
struct NoPredicate {};

// A small generator made fresh for one call (splitmix64). The seed mixes the system's entropy source
// with the clock and a call counter, so two calls in a row are independent even where the entropy
// source is weak.
class FreshGenerator {
public:
    FreshGenerator() : m_State(AutoSeed()) {}
    uint64_t Next() {
        uint64_t z = (m_State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in 0..n-1 (n >= 1), without the bias of a plain modulo.
    uint64_t Below(uint64_t n) {
        const uint64_t limit = ~uint64_t{0} - (~uint64_t{0} % n);
        uint64_t x;
        do x = Next();
        while (x >= limit);
        return x % n;
    }
    // Uniform in [0, 1) with 53 bits.
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

private:
    static uint64_t AutoSeed() {
        static std::atomic<uint64_t> calls{0};
        std::random_device device;
        const uint64_t entropy = (uint64_t{device()} << 32) | device();
        const auto clock = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return entropy ^ (clock * 0x9E3779B97F4A7C15ull) ^ (calls.fetch_add(1) << 17);
    }

    uint64_t m_State;
};

// Draws r(0, count) from the shared generator.
inline size_t SharedIndex(size_t count) {
    return static_cast<size_t>(fl::Random::Range(0, static_cast<int>(count)));
}

template <class T>
concept Streamable = requires(std::ostream& os, const T& t) { os << t; };

// The text of one element; none (null pointers, destroyed objects, empty optionals) gives no text.
template <class T>
void AppendText(std::string& out, const T& e) {
    using D = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<D, std::nullptr_t>) {
    } else if constexpr (std::is_convertible_v<const D&, std::string_view>) {
        if constexpr (std::is_pointer_v<D>) {
            if (!e) return;
        }
        out += std::string_view(e);
    } else if constexpr (std::is_same_v<D, char>) {
        out += e;
    } else if constexpr (std::is_same_v<D, bool>) {
        out += e ? "true" : "false";
    } else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<fl::Object, std::remove_cv_t<std::remove_pointer_t<D>>>) {
        if (fl::IsLive(e)) out += e->ToString();
    } else if constexpr (requires { e.Get(); requires std::is_base_of_v<fl::Object, std::remove_cvref_t<decltype(*e.Get())>>; }) {
        if (const auto* o = e.Get()) out += o->ToString();  // fl::Ref
    } else if constexpr (requires { e.has_value(); *e; }) {
        if (e.has_value()) AppendText(out, *e);  // std::optional
    } else if constexpr (requires { { e.ToString() } -> std::convertible_to<std::string>; }) {
        out += e.ToString();
    } else if constexpr (Streamable<D>) {
        std::ostringstream s;
        s << e;
        out += s.str();
    } else {
        static_assert(sizeof(D) == 0, "the element type has no text: give it ToString() or operator<<");
    }
}

// The component an element of Nearest stands for: raw pointers and fl::Ref handles.
template <class E>
const fl::Component* AsComponent(const E& e) {
    if constexpr (std::is_pointer_v<E>) {
        static_assert(std::is_base_of_v<fl::Component, std::remove_cv_t<std::remove_pointer_t<E>>>,
                      "Nearest needs components");
        return fl::IsLive(e) ? e : nullptr;
    } else {
        static_assert(requires { e.Get(); }, "Nearest needs components (pointers or fl::Ref)");
        return e.Get();
    }
}

}  // namespace OrvaneLibrary::Helpers::detail

class SequenceExtensions {
public:
    SequenceExtensions() = delete;

    // The element whose computed value is smallest among those whose value passes the predicate (all
    // pass without one); none when nothing qualifies. One walk, the converter called once per element,
    // ties keep the earliest. A value that is not ordered with itself (a NaN) never qualifies.
    template <std::ranges::input_range R, class Converter, class Predicate = OrvaneLibrary::Helpers::detail::NoPredicate>
    static std::optional<std::ranges::range_value_t<R>> FirstByGeneratedValue(R&& list, Converter valueConverter,
                                                                              Predicate predicateValue = {}) {
        using TElement = std::ranges::range_value_t<R>;
        using TValue = std::remove_cvref_t<std::invoke_result_t<Converter&, std::ranges::range_reference_t<R>>>;
        std::optional<TElement> best;
        std::optional<TValue> bestValue;
        for (auto&& element : list) {
            TValue v = valueConverter(element);
            if constexpr (std::is_floating_point_v<TValue>) {
                if (std::isnan(v)) continue;
            }
            if constexpr (!std::is_same_v<Predicate, OrvaneLibrary::Helpers::detail::NoPredicate>) {
                if (!PredicateIsEmpty(predicateValue) && !predicateValue(std::as_const(v))) continue;
            }
            if (!bestValue || v < *bestValue) {
                best.emplace(element);
                bestValue.emplace(std::move(v));
            }
        }
        return best;
    }

    // The component nearest to referencePoint (world positions) whose distance lies in
    // minDistance..maxDistance, both ends included; none when nothing qualifies. Ties go to the
    // earliest. None and destroyed elements are skipped. A range that holds no distance at all
    // (maxDistance below 0 or below minDistance) gives none.
    template <std::ranges::input_range R>
    static std::ranges::range_value_t<R> Nearest(R&& list, const fl::Vector3& referencePoint, float minDistance = 0,
                                                 float maxDistance = fl::Mathf::Infinity) {
        using namespace OrvaneLibrary::Helpers::detail;
        auto squared = [&](const auto& e) {
            const fl::Component* c = AsComponent(e);
            // Skipped below: a NaN never qualifies.
            if (!c) return std::numeric_limits<float>::quiet_NaN();
            return (c->GetTransform()->Position() - referencePoint).SqrMagnitude();
        };
        std::optional<std::ranges::range_value_t<R>> found;
        if (std::isnan(minDistance) || std::isnan(maxDistance)) return {};
        if (minDistance != 0 || maxDistance != fl::Mathf::Infinity) {
            // Compare with signed bounds: squaring a negative bound would turn it into a positive one.
            const float min2 = minDistance > 0 ? minDistance * minDistance : 0.0f;
            const float max2 = maxDistance >= 0 ? maxDistance * maxDistance : -1.0f;
            found = FirstByGeneratedValue(list, squared, [&](float d2) { return min2 <= d2 && d2 <= max2; });
        } else {
            found = FirstByGeneratedValue(list, squared);
        }
        return found ? *found : std::ranges::range_value_t<R>{};
    }

    // The element at index r(0, count) from the shared generator. Empty: std::out_of_range
    // "Cannot select a random element from an empty list".
    template <std::ranges::random_access_range R>
    static decltype(auto) RandomElement(R&& list) {
        const size_t n = static_cast<size_t>(std::ranges::size(list));
        if (n == 0) throw std::out_of_range("Cannot select a random element from an empty list");
        return std::ranges::begin(list)[static_cast<std::ranges::range_difference_t<R>>(
            OrvaneLibrary::Helpers::detail::SharedIndex(n))];
    }

    // In place: for i in 0..n-1 swap i with r(0, n) from the shared generator. Not every order is
    // equally likely; ShuffleListExtensions::Shuffle is the fair one.
    template <std::ranges::random_access_range R>
    static void Shuffle(R&& list) {
        const size_t n = static_cast<size_t>(std::ranges::size(list));
        auto first = std::ranges::begin(list);
        using Diff = std::ranges::range_difference_t<R>;
        for (size_t i = 0; i < n; ++i) {
            const size_t j = OrvaneLibrary::Helpers::detail::SharedIndex(n);
            std::ranges::iter_swap(first + static_cast<Diff>(i), first + static_cast<Diff>(j));
        }
    }

    // Each element's text wrapped in `encapsulate`, joined by `separator`. The separator goes in only
    // once some text was written, so an empty first text with an empty encapsulate gets none after it.
    template <std::ranges::input_range R>
    static std::string ToOneLineString(R&& list, std::string_view separator = ", ", std::string_view encapsulate = "\"") {
        std::string text;
        for (auto&& element : list) {
            if (!text.empty()) text += separator;
            text += encapsulate;
            OrvaneLibrary::Helpers::detail::AppendText(text, element);
            text += encapsulate;
        }
        return text;
    }

private:
    template <class P>
    static bool PredicateIsEmpty(const P& p) {
        if constexpr (std::is_same_v<P, std::nullptr_t>) return true;
        else if constexpr (std::is_pointer_v<P> || requires { p == nullptr; }) return p == nullptr;
        else return false;
    }
};

class ShuffleListExtensions {
public:
    ShuffleListExtensions() = delete;

    // Fair shuffle from the back, with a fresh generator: while k > 1, j uniform in 0..k-1, k -= 1,
    // swap j and k.
    template <class T, class A>
    static void Shuffle(std::vector<T, A>& list) {
        OrvaneLibrary::Helpers::detail::FreshGenerator gen;
        size_t k = list.size();
        while (k > 1) {
            const size_t j = static_cast<size_t>(gen.Below(k));
            --k;
            std::swap(list[j], list[k]);
        }
    }
    // Fair shuffle from the front, with a fresh generator: j = i + floor(u * (n - i)), u in [0, 1).
    template <class T>
    static void Shuffle(std::span<T> arr) {
        OrvaneLibrary::Helpers::detail::FreshGenerator gen;
        const size_t n = arr.size();
        for (size_t i = 0; i < n; ++i) {
            size_t j = i + static_cast<size_t>(gen.Unit() * static_cast<double>(n - i));
            if (j >= n) j = n - 1;  // cannot happen with u < 1; kept as a guard on rounding
            std::swap(arr[i], arr[j]);
        }
    }
    template <class T, size_t N>
    static void Shuffle(std::array<T, N>& arr) { Shuffle(std::span<T>(arr)); }
    template <class T, size_t N>
    static void Shuffle(T (&arr)[N]) { Shuffle(std::span<T>(arr)); }

    // The element at index r(0, count) from the shared generator. Empty: std::out_of_range
    // "Cannot select a random item from an empty list".
    template <class T, class A>
    static T& RandomItem(std::vector<T, A>& list) { return RandomItem(std::span<T>(list)); }
    template <class T, class A>
    static const T& RandomItem(const std::vector<T, A>& list) { return RandomItem(std::span<const T>(list)); }
    template <class T>
    static T& RandomItem(std::span<T> arr) {
        if (arr.empty()) throw std::out_of_range("Cannot select a random item from an empty list");
        return arr[OrvaneLibrary::Helpers::detail::SharedIndex(arr.size())];
    }
    template <class T, size_t N>
    static const T& RandomItem(const std::array<T, N>& arr) { return RandomItem(std::span<const T>(arr)); }
    template <class T, size_t N>
    static const T& RandomItem(const T (&arr)[N]) { return RandomItem(std::span<const T>(arr)); }

    // Draws r(0, count), removes that element from the list and returns it. Empty: std::out_of_range
    // "Cannot remove a random item from an empty list", and the list is unchanged.
    template <class T, class A>
    static T RemoveRandom(std::vector<T, A>& list) {
        if (list.empty()) throw std::out_of_range(kRemoveEmpty);
        const size_t i = OrvaneLibrary::Helpers::detail::SharedIndex(list.size());
        T item = std::move(list[i]);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        return item;
    }
    // Array form: the input is unchanged; returns (new array without the drawn element, the element).
    template <class T>
    static std::pair<std::vector<std::remove_cv_t<T>>, std::remove_cv_t<T>> RemoveRandom(std::span<T> arr) {
        if (arr.empty()) throw std::out_of_range(kRemoveEmpty);
        const size_t i = OrvaneLibrary::Helpers::detail::SharedIndex(arr.size());
        return {RemoveAt(arr, static_cast<int>(i)), arr[i]};
    }
    template <class T, size_t N>
    static auto RemoveRandom(const std::array<T, N>& arr) { return RemoveRandom(std::span<const T>(arr)); }
    template <class T, size_t N>
    static auto RemoveRandom(const T (&arr)[N]) { return RemoveRandom(std::span<const T>(arr)); }

    // A new array of length - 1: the elements before index, then those after it. The source is
    // unchanged. An index outside the array throws std::out_of_range naming the index and the length.
    template <class T>
    static std::vector<std::remove_cv_t<T>> RemoveAt(std::span<T> source, int index) {
        if (index < 0 || static_cast<size_t>(index) >= source.size())
            throw std::out_of_range("RemoveAt: index " + std::to_string(index) + " is outside the array of length " +
                                    std::to_string(source.size()));
        std::vector<std::remove_cv_t<T>> result;
        result.reserve(source.size() - 1);
        result.insert(result.end(), source.begin(), source.begin() + index);
        result.insert(result.end(), source.begin() + index + 1, source.end());
        return result;
    }
    template <class T, class A>
    static std::vector<T> RemoveAt(const std::vector<T, A>& source, int index) {
        return RemoveAt(std::span<const T>(source), index);
    }
    template <class T, size_t N>
    static std::vector<T> RemoveAt(const std::array<T, N>& source, int index) {
        return RemoveAt(std::span<const T>(source), index);
    }
    template <class T, size_t N>
    static std::vector<T> RemoveAt(const T (&source)[N], int index) {
        return RemoveAt(std::span<const T>(source), index);
    }

    // Logs (information) "[a, b, c]": every element's text, joined by ", ".
    template <std::ranges::input_range R>
    static void Print(R&& list) {
        std::string text = "[";
        bool first = true;
        for (auto&& element : list) {
            if (!first) text += ", ";
            first = false;
            OrvaneLibrary::Helpers::detail::AppendText(text, element);
        }
        text += "]";
        fl::Log::Info(text);
    }

private:
    static constexpr const char* kRemoveEmpty = "Cannot remove a random item from an empty list";
};

namespace OrvaneLibrary::Helpers {

// Array shortcuts over ShuffleListExtensions.
class ArrayHelper {
public:
    ArrayHelper() = delete;

    template <class T>
    static std::span<T> Shuffle(std::span<T> array) {
        ShuffleListExtensions::Shuffle(array);
        return array;
    }
    template <class T>
    static void Print(std::span<T> array) { ShuffleListExtensions::Print(array); }
    template <class T>
    static T& GetRandom(std::span<T> array) { return ShuffleListExtensions::RandomItem(array); }
};

}  // namespace OrvaneLibrary::Helpers
