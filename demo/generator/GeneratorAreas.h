#pragma once

#include "GeneratorContext.h"

// The parts of the demo database, one source file each, called in this order: every part
// draws from the one random sequence and may use what the parts before it made.
namespace demo {

// schluessel: the fixed keys, occupations, official titles and the library's authors.
void writeKeys(GeneratorContext& context);
// schule: the own schools (context.schools) and the neighbouring ones (context.neighbourIds).
void writeSchools(GeneratorContext& context);
// betrieb: training companies and publishers.
void writeCompanies(GeneratorContext& context);
// lehrer, lehr_sc: the teachers of every own school and their time at the schools.
void writeTeachers(GeneratorContext& context);
// klasse, kl_ls, unterricht: classes, class teachers and lessons.
void writeClasses(GeneratorContext& context);
// schueler and everything that belongs to one student.
void writeStudent(GeneratorContext& context, int index);
// artikel, artikel_info: the library.
void writeMedia(GeneratorContext& context);

} // namespace demo
