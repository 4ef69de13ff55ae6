#pragma once
// Dates the document layer stamps: the published conversions and the date of now.

#include "doclib/include/pd_date.h"

void PDDateNow(PDDateTime* out);
