/*
 * Reads an object's class name from its run-time type and, outside Windows, supplies a MulDiv that
 * rounds to nearest.
 */
#include "System.h"
#include "Types.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

String TObject::ClassName() const {
    const char* Mangled = typeid(*this).name();
    int Status = 0;
    std::unique_ptr<char, void (*)(void*)> Demangled(abi::__cxa_demangle(Mangled, nullptr, nullptr, &Status),
                                                     std::free);
    const std::string Name = Status == 0 ? Demangled.get() : Mangled;
    return String(Name.begin(), Name.end());  // class names are plain ASCII
}

#ifndef _WIN32
int32_t MulDiv(int32_t Number, int32_t Numerator, int32_t Denominator) {
    if (Denominator == 0) return -1;
    // The product is formed in 64 bits, so two 32-bit factors cannot overflow it.
    int64_t Product = int64_t{Number} * Numerator, Divisor = Denominator;
    if (Divisor < 0) {
        Product = -Product;
        Divisor = -Divisor;
    }
    // Half the divisor goes on away from zero before the truncating division: 7 * 1 / 2 gives (7 +
    // 1) / 2 = 4, and -7 gives -4.
    const int64_t Half = Divisor / 2;
    const int64_t Result = (Product >= 0 ? Product + Half : Product - Half) / Divisor;
    return Result > INT32_MAX || Result < -INT32_MAX ? -1 : static_cast<int32_t>(Result);
}
#endif
