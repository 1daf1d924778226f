#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

// A class referred to at run time. Two references are equal only when they name the very same
// class: a derived class is never equal to its base. Any class can be referred to, not only
// the exception family.
class TClass {
 public:
  template <class T>
  static TClass Of() noexcept {
    return TClass(typeid(T));
  }

  // The run-time class of a polymorphic object, not the static type of the reference.
  template <class T>
  requires std::is_polymorphic_v<T>
  static TClass OfObject(const T& object) noexcept { return TClass(typeid(object)); }

  // The class name as it is written in the source, without namespaces.
  std::string Name() const;

  friend bool operator==(TClass a, TClass b) noexcept { return *a.info_ == *b.info_; }

 private:
  explicit TClass(const std::type_info& info) noexcept : info_(&info) {}

  const std::type_info* info_;
};

// Any polymorphic object, passed where only its run-time class matters.
class TAnyObject {
 public:
  template <class T>
  requires std::is_polymorphic_v<T> TAnyObject(const T& object)
  noexcept  // NOLINT(google-explicit-constructor): any object fits
      : class_(TClass::OfObject(object)) {}

  TClass ClassType() const noexcept { return class_; }

 private:
  TClass class_;
};
