// Script values read as parameters of a statement.
#include "parameters.h"

#include "values.h"

namespace {

// Fills *out by the variant's type and returns false with *why set when the value cannot be bound;
// depth counts the default-value steps taken through objects, so a chain of them stops after four.
bool read_value(const VARIANT* v, Parameter* out, std::wstring* why, int depth) {
    // Only one level of reference is unwrapped; the switch then reads the value it points to.
    if (v->vt == (VT_BYREF | VT_VARIANT)) v = v->pvarVal;
    switch (v->vt) {
    case VT_EMPTY:
    case VT_NULL:
        out->kind = Parameter::Kind::null;
        return true;
    case VT_BOOL:
        out->kind = Parameter::Kind::boolean;
        out->boolean = v->boolVal != VARIANT_FALSE;
        return true;
    case VT_I1: case VT_I2: case VT_I4: case VT_I8:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: {
        _variant_t n;
        // Every integer width, signed or unsigned, is widened to a 64-bit signed integer; when the
        // conversion fails, for example on an unsigned 64-bit value above the largest signed one,
        // the value is refused with the generic reason.
        if (FAILED(VariantChangeType(&n, v, 0, VT_I8))) break;
        out->kind = Parameter::Kind::integer;
        out->integer = n.llVal;
        return true;
    }
    case VT_R4: case VT_R8: {
        _variant_t d;
        if (FAILED(VariantChangeType(&d, v, 0, VT_R8))) break;
        out->kind = Parameter::Kind::real;
        out->real = d.dblVal;
        return true;
    }
    case VT_DATE:
        out->kind = Parameter::Kind::date;
        // The date's serial value is kept in real; only kind tells it apart from a double.
        out->real = v->date;
        return true;
    case VT_BSTR:
        out->kind = Parameter::Kind::text;
        // The string's stored length is passed along with its text.
        out->text = Utf8Of(BstrText(v->bstrVal), SysStringLen(v->bstrVal));
        return true;
    case VT_DISPATCH: {
        // An object stands for its default value (a field for its Value);
        // a chain of defaults is followed a few steps only.
        if (!v->pdispVal || depth >= 4) break;
        // The default member is called with no arguments, as either a method or a property get.
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        _variant_t value;
        if (FAILED(v->pdispVal->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none,
                                       &value, nullptr, nullptr)))
            break;
        // The returned value is read again one level deeper, so it may be any kind handled here,
        // including another object.
        return read_value(&value, out, why, depth + 1);
    }
    default:
        // Any other type is accepted only when BytesOf takes it as bytes, writing them into
        // out->text.
        if (BytesOf(v, &out->text)) {
            out->kind = Parameter::Kind::bytes;
            return true;
        }
        break;
    }
    *why = (v->vt & VT_ARRAY) ? L"an array that is not bytes (numbers from 0 to 255)"
           : v->vt == VT_DISPATCH ? L"an object without a plain value"
                                  : L"a value of a kind a database cannot hold";
    return false;
}

}  // namespace

bool ReadParameter(const VARIANT* v, Parameter* out, std::wstring* why) {
    *out = Parameter();
    // out is reset first, so nothing left from an earlier value carries into this one.
    return read_value(v, out, why, 0);
}
