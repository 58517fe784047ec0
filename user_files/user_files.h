// The user's files room: what the program reads from files and values a user hands it, up to
// the point where they are sites and satellites. It owns the byte-order mark, the decoding of
// UTF-8 or single-byte text into the PC character set, the refusal of control characters,
// lines read within a bound, CSV splitting, header rows, the line-numbered messages and how a
// bad field is quoted in them, the opening of the files named by options, the site's three
// fields (place, latitude, longitude, taken by one function that the options, the sites file
// and the dialogue share) and the catalogue files in each of their formats (CSV, a receiver's
// XML satellite list, a sources list), recognised by their content.
//
// Includes point down only: geometry (the catalogue entry), the floor, and console/line_input.h
// for the one pure answer-line split that the dialogue's answers and these fields share.
#pragma once
