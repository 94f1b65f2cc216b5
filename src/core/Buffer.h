// A byte buffer for data written in full straight after it grows (a file read into it, decoded
// pixels): growing it leaves the new bytes as they are instead of filling them with zeros first,
// which for pictures of many megabytes is a pass over memory, and its page faults, for nothing.
// Whoever grows it writes every byte before anything reads it.
#pragma once
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace core {

template <class T, class Base = std::allocator<T>> class UninitialisedAllocator : public Base {
    using Traits = std::allocator_traits<Base>;

  public:
    template <class U> struct rebind {
        using other = UninitialisedAllocator<U, typename Traits::template rebind_alloc<U>>;
    };
    using Base::Base;

    template <class U> void construct(U* at) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(at)) U;
    }
    template <class U, class... Args> void construct(U* at, Args&&... args) {
        Traits::construct(static_cast<Base&>(*this), at, std::forward<Args>(args)...);
    }
};

using Buffer = std::vector<unsigned char, UninitialisedAllocator<unsigned char>>;

} // namespace core
