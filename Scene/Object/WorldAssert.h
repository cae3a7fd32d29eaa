#pragma once
// Assertion reports of the world code: the expression as the text gives it,
// the message streamed after it. Built only with diagnostics; the operation
// always goes on after the report.

#include "Core/DebugMessage.h"

#if QV_DIAGNOSTICS
#define WORLD_ASSERT(condition, expressionText)                                                               \
    (condition) ? (void)0 : ::core::DebugVoidify() & QV_DEBUG_MESSAGE(::core::DLAssert, expressionText)
#else
#define WORLD_ASSERT(condition, expressionText) QV_DEBUG_CHECK_DISABLED(::core::DLAssert, condition)
#endif
