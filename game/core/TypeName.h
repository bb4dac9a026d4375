#pragma once
#include <string>
#include <typeinfo>

// The readable name of a C++ type ("UserDataManager", "ns::Thing"), as singletons name their nodes.
std::string DemangledTypeName(const std::type_info& type);

template <class T>
const std::string& TypeNameOf() {
    static const std::string name = DemangledTypeName(typeid(T));
    return name;
}
