#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// The one list of the globals that a reset puts back to their values at program load,
// so that no reset restates what the definitions say. Made as an object at namespace
// scope, it takes each value from the global's own definition: a global of a trivially
// copyable type (a number, a pointer, a plain struct or an array of them) goes back to
// the value it holds when the list is made, its definition's, since such globals are
// initialised before any code runs; any other global is made anew by its default
// constructor, as such globals are defined.
class GlobalReset {
public:
    template <class... T> explicit GlobalReset(T&... globals) { (Add(globals), ...); }

    // Puts every global of the list back.
    void operator()() const
    {
        for (const std::function<void()>& reset : resets)
            reset();
    }

private:
    template <class T> void Add(T& global)
    {
        if constexpr (std::is_trivially_copyable_v<T>) {
            // Arrays included: a struct holding one copies it.
            struct Loaded {
                T value;
            };
            Loaded loaded;
            std::memcpy(&loaded.value, &global, sizeof(T));
            resets.push_back([&global, loaded] { std::memcpy(&global, &loaded.value, sizeof(T)); });
        } else {
            resets.push_back([&global] {
                std::destroy_at(&global);
                std::construct_at(&global);
            });
        }
    }

    std::vector<std::function<void()>> resets;
};
