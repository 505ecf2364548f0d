#pragma once
// The points of a plane's path. A plane eats its path from the front, so removing the first point
// must cost O(1): the list keeps a read head into its storage instead of shifting the rest.
// Stored (JSON) and copied as the plain list of the points that remain.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <span>
#include <vector>

#include "engine/math/MathJson.h"
#include "engine/math/Vector3.h"

class PointList {
public:
    PointList() = default;
    PointList(std::initializer_list<fl::Vector3> points) : m_Points(points) {}

    int Count() const { return static_cast<int>(m_Points.size() - m_Head); }
    bool Empty() const { return m_Head == m_Points.size(); }
    const fl::Vector3& operator[](int i) const { return m_Points[m_Head + static_cast<size_t>(i)]; }
    const fl::Vector3& Front() const { return m_Points[m_Head]; }
    const fl::Vector3& Back() const { return m_Points.back(); }
    // The remaining points, in flight order.
    std::span<const fl::Vector3> Span() const { return {m_Points.data() + m_Head, m_Points.size() - m_Head}; }
    auto begin() const { return m_Points.begin() + static_cast<std::ptrdiff_t>(m_Head); }
    auto end() const { return m_Points.end(); }

    void Add(const fl::Vector3& p) { m_Points.push_back(p); }
    void Reserve(int n) { m_Points.reserve(m_Head + static_cast<size_t>(n)); }
    // O(1) for the first point; other indices shift the points after them.
    void RemoveAt(int i) {
        if (i == 0) {
            if (++m_Head == m_Points.size()) Clear();
        } else {
            m_Points.erase(m_Points.begin() + static_cast<std::ptrdiff_t>(m_Head + static_cast<size_t>(i)));
        }
    }
    void Clear() {
        m_Points.clear();
        m_Head = 0;
    }
    // Replaces the content; keeps the storage for reuse.
    void Swap(std::vector<fl::Vector3>& points) {
        m_Points.erase(m_Points.begin(), m_Points.begin() + static_cast<std::ptrdiff_t>(m_Head));
        m_Head = 0;
        m_Points.swap(points);
    }

    friend bool operator==(const PointList& a, const PointList& b) {
        if (a.Count() != b.Count()) return false;
        for (int i = 0; i < a.Count(); ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }

    friend void to_json(nlohmann::json& j, const PointList& l) {
        j = nlohmann::json::array();
        for (const auto& p : l) j.push_back(p);
    }
    friend void from_json(const nlohmann::json& j, PointList& l) {
        std::vector<fl::Vector3> points = j.get<std::vector<fl::Vector3>>();
        l.Clear();
        l.m_Points = std::move(points);
    }

private:
    std::vector<fl::Vector3> m_Points;
    size_t m_Head = 0;
};
