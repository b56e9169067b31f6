// The object runtime: values, strings, object interfaces, conversions, dates
// and arrays. Every module of the system includes this header.
#pragma once

#include "types.h"
#include "interfaces.h"
#include "notice.h"
#include "utf8.h"
#include "console.h"
#include "blocks.h"
#include "bstr.h"
#include "variant.h"
#include "comptr.h"
#include "conversion.h"
#include "dates.h"
#include "safearray.h"
#include "dispatch.h"

// Variant arithmetic and comparison, and component activation, live in their
// own headers of this folder.
#if __has_include("variant_ops.h")
#include "variant_ops.h"
#endif
#if __has_include("registry.h")
#include "registry.h"
#endif
