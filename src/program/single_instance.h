// One installer of a product at a time: two at once would place the same
// files and interleave their logs.
#pragma once

// Claims the product's guard for the rest of the process; false, after
// telling the user, when another installer of the product holds it.
bool claim_product_guard();
