#pragma once

#include <memory>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace vellis {

// The arguments of one kind of page: a plain value, compared by value. Each feature declares the
// kinds of its own pages.
// Type traits rather than <concepts>: moc reads this header through the router's objects and
// trips over <concepts>.
template <class Args>
concept ScreenArgs =
    std::is_class_v<Args> && std::is_copy_constructible_v<Args> && std::is_copy_assignable_v<Args> &&
    requires(const Args& a, const Args& b) { requires std::is_convertible_v<decltype(a == b), bool>; };

// One page to show, of a kind the router and the screen registry do not know: they keep and
// compare screens, and only the factory registered for a kind reads its arguments back.
class Screen {
public:
    Screen() = default;
    template <class Args>
        requires(!std::is_same_v<Args, Screen> && ScreenArgs<Args>)
    Screen(Args args) : _value(std::make_shared<const Holder<Args>>(std::move(args))) {}

    // True for the default screen, which shows nothing.
    bool isNull() const { return !_value; }
    std::type_index kind() const { return _value ? _value->kind() : std::type_index(typeid(void)); }

    template <ScreenArgs Args>
    bool is() const {
        return kind() == typeid(Args);
    }
    // The arguments when the screen is of that kind, else null.
    template <ScreenArgs Args>
    const Args* as() const {
        return is<Args>() ? &static_cast<const Holder<Args>&>(*_value).args : nullptr;
    }

    // A member, not a friend: argument-dependent lookup would otherwise offer it for comparing
    // any type that merely mentions Screen.
    bool operator==(const Screen& other) const {
        if (!_value || !other._value) return !_value && !other._value;
        return _value->equals(*other._value);
    }

private:
    struct Value {
        virtual ~Value() = default;
        virtual std::type_index kind() const = 0;
        virtual bool equals(const Value& other) const = 0;
    };
    template <class Args>
    struct Holder final : Value {
        explicit Holder(Args value) : args(std::move(value)) {}
        std::type_index kind() const override { return typeid(Args); }
        bool equals(const Value& other) const override {
            return other.kind() == kind() && static_cast<const Holder&>(other).args == args;
        }
        Args args;
    };

    // Screens are immutable, so copies share their arguments.
    std::shared_ptr<const Value> _value;
};

}  // namespace vellis
