// The standard controls.
#pragma once

#include "kvwin/button.h"
#include "kvwin/combo_box.h"
#include "kvwin/control_codes.h"
#include "kvwin/edit.h"
#include "kvwin/static_control.h"
#include "kvwin/styles.h"
#include "kvwin/tooltip.h"
