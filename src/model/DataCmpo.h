#pragma once
// Data components: the ownership tree, published-property tables, the module registry and the
// reference constraints between components.

#include "model/Component.h"
#include "model/Constraints.h"
#include "model/DataComponent.h"
#include "model/ModuleRegistry.h"
#include "model/Reflection.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"
#include "platform/Errors.h"
