#pragma once

#include <cassert>
#include <cstddef>
#include <iterator>
#include <memory>
#include <vector>

namespace zantu {

/// A vector whose copies share storage: a copy is two pointers, and a change to one copy copies only the
/// chunk it touches (64 elements) and the chunk table. Document records use it for long lists, so that an
/// edit of one entity in a scene of 10,000 does not copy the other 9,999 pointers into every undo step.
///
/// All chunks but the last are full, so indexing is one shift and one mask.
template <class T>
class PersistentVector {
    static constexpr std::size_t kChunkBits = 6;
    static constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
    using Chunk = std::vector<T>;
    using ChunkPtr = std::shared_ptr<Chunk>;
    using Table = std::vector<ChunkPtr>;

public:
    using value_type = T;

    /// Read-only random-access iterator.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const PersistentVector* owner, std::size_t index) : m_owner(owner), m_index(index) {}
        reference operator*() const { return (*m_owner)[m_index]; }
        pointer operator->() const { return &(*m_owner)[m_index]; }
        reference operator[](difference_type n) const { return (*m_owner)[m_index + n]; }
        const_iterator& operator++() { ++m_index; return *this; }
        const_iterator operator++(int) { auto copy = *this; ++m_index; return copy; }
        const_iterator& operator--() { --m_index; return *this; }
        const_iterator operator--(int) { auto copy = *this; --m_index; return copy; }
        const_iterator& operator+=(difference_type n) { m_index += n; return *this; }
        const_iterator& operator-=(difference_type n) { m_index -= n; return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.m_index) - static_cast<difference_type>(b.m_index);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.m_index == b.m_index; }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.m_index <=> b.m_index; }

    private:
        const PersistentVector* m_owner = nullptr;
        std::size_t m_index = 0;
    };
    using iterator = const_iterator;

    PersistentVector() = default;
    PersistentVector(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    explicit PersistentVector(const std::vector<T>& items) { assign(items.begin(), items.end()); }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    const T& operator[](std::size_t index) const {
        assert(index < m_size);
        return (*(*m_table)[index >> kChunkBits])[index & (kChunkSize - 1)];
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[m_size - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    /// Replaces the element at an index.
    void set(std::size_t index, T value) {
        assert(index < m_size);
        mutableChunk(index >> kChunkBits)[index & (kChunkSize - 1)] = std::move(value);
    }

    void push_back(T value) {
        Table& table = mutableTable();
        if (m_size % kChunkSize == 0) {
            table.push_back(std::make_shared<Chunk>());
            table.back()->reserve(kChunkSize);
        }
        mutableChunk(table.size() - 1).push_back(std::move(value));
        ++m_size;
    }

    /// Removes every element for which the predicate holds; returns how many went. The chunks from the
    /// first removed element on are rebuilt; those before it stay shared.
    template <class Predicate>
    std::size_t eraseIf(Predicate predicate) {
        std::size_t first = 0;
        while (first < m_size && !predicate((*this)[first])) {
            ++first;
        }
        if (first == m_size) {
            return 0;
        }
        std::vector<T> kept;
        kept.reserve(m_size - first);
        for (std::size_t i = first + 1; i < m_size; ++i) {
            if (!predicate((*this)[i])) {
                kept.push_back((*this)[i]);
            }
        }
        const std::size_t removed = m_size - first - kept.size();
        truncate(first);
        for (auto& item : kept) {
            push_back(std::move(item));
        }
        return removed;
    }

    /// Removes the first element equal to a value; returns whether one was found.
    bool eraseValue(const T& value) {
        bool found = false;
        return eraseIf([&](const T& item) {
            if (!found && item == value) {
                found = true;
                return true;
            }
            return false;
        }) > 0;
    }

    void clear() {
        m_table.reset();
        m_size = 0;
    }

    template <class It>
    void assign(It first, It last) {
        clear();
        for (; first != last; ++first) {
            push_back(*first);
        }
    }

    std::vector<T> toVector() const { return std::vector<T>(begin(), end()); }

    /// Whether two vectors hold equal elements.
    friend bool operator==(const PersistentVector& a, const PersistentVector& b) {
        if (a.m_size != b.m_size) {
            return false;
        }
        if (a.m_table == b.m_table) {
            return true;
        }
        for (std::size_t i = 0; i < a.m_size; ++i) {
            if (!(a[i] == b[i])) {
                return false;
            }
        }
        return true;
    }

private:
    Table& mutableTable() {
        if (!m_table) {
            m_table = std::make_shared<Table>();
        } else if (m_table.use_count() > 1) {
            m_table = std::make_shared<Table>(*m_table);
        }
        return *m_table;
    }

    Chunk& mutableChunk(std::size_t chunk) {
        Table& table = mutableTable();
        ChunkPtr& slot = table[chunk];
        if (slot.use_count() > 1) {
            auto copy = std::make_shared<Chunk>();
            copy->reserve(kChunkSize);
            copy->assign(slot->begin(), slot->end());
            slot = std::move(copy);
        }
        return *slot;
    }

    void truncate(std::size_t size) {
        if (size == 0) {
            clear();
            return;
        }
        Table& table = mutableTable();
        const std::size_t chunks = (size + kChunkSize - 1) >> kChunkBits;
        table.resize(chunks);
        Chunk& last = mutableChunk(chunks - 1);
        last.resize(size - ((chunks - 1) << kChunkBits));
        m_size = size;
    }

    std::shared_ptr<Table> m_table;
    std::size_t m_size = 0;
};

} // namespace zantu
