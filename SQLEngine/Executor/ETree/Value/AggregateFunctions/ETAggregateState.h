#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Orvel {
namespace SQLEngine {

class ETAggregateValueStore;

// The running state of an aggregate as bytes, so that one function serves
// many groups at once: the state of a group is loaded before its rows update
// the function and saved after. A state size of 0 means the function keeps
// its state only in itself (DISTINCT).
class ETAggregateState
{
public:
    virtual ~ETAggregateState() = default;

    virtual uint32_t GetStateSize() const noexcept { return 0; }
    // Values of any length go to the store (not owned) while it is given:
    // the state then refers to them. Null: the function's own buffers, and
    // the states saved before are not read again.
    virtual void UseValueStore(ETAggregateValueStore* /*store*/) noexcept {}
    // Write and read GetStateSize bytes, with no alignment.
    virtual void SaveState(unsigned char* /*state*/) const noexcept {}
    virtual void LoadState(const unsigned char* /*state*/) noexcept {}
    // Whether a state saved from other rows of the group can be folded into
    // this one (CombineState), the result as if those rows had come here.
    virtual bool CanCombineStates() const noexcept { return false; }
    virtual void CombineState(const unsigned char* /*state*/) noexcept {}

protected:
    template <typename S> static void SaveBytes(const S& state, unsigned char* bytes) noexcept
    {
        static_assert(std::is_trivially_copyable<S>::value, "a state copied as bytes");
        std::memcpy(bytes, static_cast<const void*>(&state), sizeof(S));
    }
    template <typename S> static void LoadBytes(S& state, const unsigned char* bytes) noexcept
    {
        static_assert(std::is_trivially_copyable<S>::value, "a state copied as bytes");
        std::memcpy(static_cast<void*>(&state), bytes, sizeof(S));
    }
};

// The state of a function that keeps one record of type S.
#define ORVEL_AGGREGATE_STATE(member)                                                                        \
    uint32_t GetStateSize() const noexcept override { return sizeof(member); }                               \
    void SaveState(unsigned char* state) const noexcept override { SaveBytes(member, state); }               \
    void LoadState(const unsigned char* state) noexcept override { LoadBytes(member, state); }

// The state of a function that keeps one count.
#define ORVEL_COUNT_STATE(member)                                                                            \
    ORVEL_AGGREGATE_STATE(member)                                                                            \
    bool CanCombineStates() const noexcept override { return true; }                                         \
    void CombineState(const unsigned char* state) noexcept override                                          \
    {                                                                                                        \
        decltype(member) other;                                                                              \
        LoadBytes(other, state);                                                                             \
        member += other;                                                                                     \
    }

} // namespace SQLEngine
} // namespace Orvel
