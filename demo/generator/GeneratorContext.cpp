/*
 * Sets up the state that the generator's areas share, with the library sized by the number of
 * students.
 */
#include "GeneratorContext.h"

#include <algorithm>

namespace demo {

// 300 students give 120 media and 40 authors; dense gives 600 and 60.
GeneratorContext::GeneratorContext(const DemoOptions& demoOptions, ScriptOutput& output)
    : options(demoOptions), random(demoOptions.seed), tables(output, demoOptions.dialect),
      mediaCount(
          std::max(120, demoOptions.dense ? demoOptions.students * 2 : demoOptions.students / 3)),
      authorCount(std::max(40, mediaCount / 10)) {}

} // namespace demo
