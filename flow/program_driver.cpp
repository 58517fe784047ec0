#include "flow/program_driver.h"

#include "console/run_end.h"
#include "flow/site_entry.h"
#include "listing/alignment_listing.h"
#include "listing/pointing_aids_listing.h"

namespace kivron {
namespace {

// The welcome page: 23 lines; the destination question stands on the 24th.
constexpr std::string_view kWelcomePage[] = {
    "               WELCOME TO THE SATELLITE DISH POSITIONING PROGRAM",
    "",
    "                          Version 3.0      August 21, 1993",
    "",
    "This program will compute the exact angles to all the North American",
    "satellites using your longitude and latitude. Each location on the earth's",
    "surface has a unique longitude and latitude. The longitude is measured in",
    "the East and West direction, and the latitude is the North and South",
    "location. These two numbers are measured in degrees, minutes, and seconds.",
    "To obtain them look at a map such as a road map and see if you see a set of",
    "small numbers around the outside edge of the map. An airport or surveying",
    "company within 10 to 20 miles of your location can also give you the numbers.",
    "When you run this program, put your location numbers in using the degrees and",
    "tenths of a degree. Since the numbers are in degrees and minutes you will ",
    "need to approximate the minutes into tenths of a degree. In other words if",
    "the longitude is 76 degrees, 30 minutes, the program variable would be 76.5.",
    "If it were 45 minutes you would use 76.75 degrees. As you know, there are 60",
    "minutes to a degree. The chart will give you the angles (azimuth & elevation)",
    "to each satellite. Use your compass and angle finder to pin point the        ",
    "satellite arc where you live using these numbers. The two satellites that",
    "carry Tessaroviacast are identified with an * next to the name. They are G-3",
    "(Galaxy 3) for C-band and G-4 (Galaxy 4) for the Ku-Band.",
    "",
};

constexpr std::string_view kDestinationPrompt = "Display output to (S)creen or (P)rinter: ";

}  // namespace

void showWelcomePage(ScreenChannel& screen) {
  for (std::string_view line : kWelcomePage) {
    screen.writeText(line);
    screen.endLine();
  }
}

// Only p or P picks the printer: p is raised to P and matches, while S, X or PRINTER differ and
// give the screen, with no second question from here. fields[0] is read unchecked, so
// readTextFields must give at least one field.
OutputDestination askOutputDestination(AnswerInput& input) {
  const std::vector<Text> fields = readTextFields(input, kDestinationPrompt, false, 1);
  return textsEqual(toUpperCase(fields[0]), "P") ? OutputDestination::Printer
                                                 : OutputDestination::Screen;
}

SiteResult walkCatalogue(OutputChannel& channel, const SiteLocation& site,
                         const CatalogueEntries& entries, const PassRequest& request) {
  SiteResult result = passOverCatalogue(site, entries, request);
  for (const ListedSatellite& satellite : result.satellites) {
    writeRow(channel, satellite.passCounter, satellite.entry, satellite.evaluation);
  }
  // Thrown after the loop so that the rows worked out before the failure are still written; the
  // caller then gets no result, and so writes no aids.
  if (result.failure) throw *result.failure;
  return result;
}

int runDialogue(Console& console, ByteSink& printerDevice, const char* const* environment,
                const CatalogueEntries* catalogue, const AidsRequest& aids) {
  PrinterChannel printer(printerDevice);
  AnswerInput input{console.screen(), console.keys(), console.echo()};
  checkStartUp(console, environment);
  try {
    ScreenChannel& screen = console.screen();
    screen.clearScreen();
    showWelcomePage(screen);
    const OutputDestination destination = askOutputDestination(input);
    if (destination == OutputDestination::Printer) {
      // The first thing the printer receives: a form feed that starts page 1.
      printer.writeText("\f");
      printer.endLine();
    }
    SiteLocation site = enterSiteLocation(input);
    screen.clearScreen();
    OutputChannel& channel =
        destination == OutputDestination::Printer ? static_cast<OutputChannel&>(printer) : screen;
    writeHeading(channel, site.placeName, site.regionName, site.latitude, site.longitude);
    PassRequest request;
    if (aids.wanted) request.aidsDate = aids.date;
    request.dish = aids.dish;
    // The catalogue handed in is walked where it is; only without one is the built-in cut.
    CatalogueEntries builtIn;
    if (!catalogue) builtIn = builtInCatalogueEntries();
    const SiteResult result =
        walkCatalogue(channel, site, catalogue ? *catalogue : builtIn, request);
    if (result.aids) writePointingAids(channel, *result.aids);
  } catch (const FatalError& error) {
    return reportFatalError(console, printerDevice, error);
  } catch (const BreakKey&) {
    return reportBreak(console, printerDevice);
  }
  return endProgram(console, printerDevice);
}

}  // namespace kivron
