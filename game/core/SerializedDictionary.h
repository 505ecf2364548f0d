#pragma once
// A dictionary that can be stored with its object: the working form is an insertion-ordered map,
// the stored form two parallel lists (`keyData`, `valueData`). Before every store the lists are
// rewritten from the map; after every load (and after the references of a template copy have been
// pointed at the copies) the map is rebuilt from the lists.
//
// Concrete tables derive from it with no members of their own beyond a name for log lines.
#include <concepts>
#include <cstddef>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace fl {
class RefRemapper;
}

namespace detail_dictionary {
template <class T>
concept Hashable = requires(const T& t) {
    { std::hash<T>{}(t) } -> std::convertible_to<size_t>;
};
}  // namespace detail_dictionary

template <class TKey, class TValue>
class SerializedDictionary {
public:
    using Entry = std::pair<TKey, TValue>;

    SerializedDictionary() = default;
    SerializedDictionary(const SerializedDictionary&) = default;
    SerializedDictionary& operator=(const SerializedDictionary&) = default;
    SerializedDictionary(SerializedDictionary&&) noexcept = default;
    SerializedDictionary& operator=(SerializedDictionary&&) noexcept = default;
    virtual ~SerializedDictionary() = default;

    // The stored form; only the store and load steps below touch these.
    std::vector<TKey> keyData;
    std::vector<TValue> valueData;

    template <class V>
    void Fields(V& v) {
        if constexpr (std::is_same_v<V, fl::RefRemapper>) {
            // A template copy points the stored references at the copies; the map must follow.
            OnBeforeStore();
            v("keyData", keyData);
            v("valueData", valueData);
            RebuildFromLists(false);
        } else {
            v("keyData", keyData);
            v("valueData", valueData);
        }
    }

    // Before-store: the lists become the map's pairs in enumeration order.
    void OnBeforeStore() {
        keyData.clear();
        valueData.clear();
        keyData.reserve(m_Entries.size());
        valueData.reserve(m_Entries.size());
        for (auto& [k, v] : m_Entries) {
            keyData.push_back(k);
            valueData.push_back(v);
        }
    }

    // After-load: the map is rebuilt from the lists; a repeated key keeps its last value.
    void OnAfterLoad() { RebuildFromLists(true); }

    // Name used in log lines.
    virtual const char* TableName() const { return "SerializedDictionary"; }

    // The dictionary interface.
    size_t Count() const { return m_Entries.size(); }
    bool Empty() const { return m_Entries.empty(); }
    bool ContainsKey(const TKey& key) const { return IndexOf(key) >= 0; }
    const TValue* Find(const TKey& key) const {
        const ptrdiff_t i = IndexOf(key);
        return i >= 0 ? &m_Entries[static_cast<size_t>(i)].second : nullptr;
    }
    TValue* Find(const TKey& key) {
        const ptrdiff_t i = IndexOf(key);
        return i >= 0 ? &m_Entries[static_cast<size_t>(i)].second : nullptr;
    }
    bool TryGetValue(const TKey& key, TValue& out) const {
        if (const TValue* v = Find(key)) {
            out = *v;
            return true;
        }
        return false;
    }
    // Inserts a default value when the key is new.
    TValue& operator[](const TKey& key) {
        if (TValue* v = Find(key)) return *v;
        return Append(key, TValue{});
    }
    // Sets or replaces the value of `key`.
    void Set(const TKey& key, TValue value) {
        if (TValue* v = Find(key)) *v = std::move(value);
        else Append(key, std::move(value));
    }
    // Adds a new key; an existing key is an error and keeps its value.
    bool Add(const TKey& key, TValue value) {
        if (ContainsKey(key)) {
            fl::Log::Error(std::string(TableName()) + ": the key is already present; the value is not added");
            return false;
        }
        Append(key, std::move(value));
        return true;
    }
    bool Remove(const TKey& key) {
        const ptrdiff_t i = IndexOf(key);
        if (i < 0) return false;
        m_Entries.erase(m_Entries.begin() + i);
        ReIndex();
        return true;
    }
    void Clear() {
        m_Entries.clear();
        if constexpr (kHashed) m_Index.clear();
    }

    auto begin() { return m_Entries.begin(); }
    auto end() { return m_Entries.end(); }
    auto begin() const { return m_Entries.begin(); }
    auto end() const { return m_Entries.end(); }
    const std::vector<Entry>& Entries() const { return m_Entries; }

private:
    static constexpr bool kHashed = detail_dictionary::Hashable<TKey>;
    struct NoIndex {};
    using Index = std::conditional_t<kHashed, std::unordered_map<TKey, size_t>, NoIndex>;

    void RebuildFromLists(bool report) {
        Clear();
        const size_t n = keyData.size() < valueData.size() ? keyData.size() : valueData.size();
        if (report && keyData.size() != valueData.size()) {
            // The lists are left as they were loaded; only the pairs that exist are used.
            fl::Log::Warning(std::string(TableName()) + ": keyData has " + std::to_string(keyData.size()) +
                             " entries but valueData has " + std::to_string(valueData.size()) + "; only the first " +
                             std::to_string(n) + " pairs are used");
        }
        for (size_t i = 0; i < n; ++i) Set(keyData[i], valueData[i]);
    }

    ptrdiff_t IndexOf(const TKey& key) const {
        if constexpr (kHashed) {
            auto it = m_Index.find(key);
            return it == m_Index.end() ? -1 : static_cast<ptrdiff_t>(it->second);
        } else {
            for (size_t i = 0; i < m_Entries.size(); ++i)
                if (m_Entries[i].first == key) return static_cast<ptrdiff_t>(i);
            return -1;
        }
    }

    TValue& Append(const TKey& key, TValue value) {
        m_Entries.emplace_back(key, std::move(value));
        if constexpr (kHashed) m_Index.emplace(key, m_Entries.size() - 1);
        return m_Entries.back().second;
    }

    void ReIndex() {
        if constexpr (kHashed) {
            m_Index.clear();
            for (size_t i = 0; i < m_Entries.size(); ++i) m_Index.emplace(m_Entries[i].first, i);
        }
    }

    std::vector<Entry> m_Entries;
    [[no_unique_address]] Index m_Index;
};
