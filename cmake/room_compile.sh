#!/bin/sh
# The compiler launcher of the rooms' sources (cmake/rooms.cmake): runs the
# compile it is given, then keeps a copy of the dependency list the compiler
# wrote (-MF FILE) as OBJECT.rooms.d, where cmake/check_room_includes.cmake
# reads it before the library is archived. Ninja reads the compiler's list
# into its own log and deletes it as soon as the compile ends, so the list
# itself is not there to be read; Make keeps it, and the copy costs nothing.
#   sh room_compile.sh [LAUNCHER...] COMPILER ARG...
depfile=""
object=""
want=""
for arg in "$@"; do
  case $want in
    MF) depfile=$arg ;;
    o) object=$arg ;;
  esac
  want=""
  case $arg in
    -MF) want=MF ;;
    -MF*) depfile=${arg#-MF} ;;
    -o) want=o ;;
  esac
done
"$@" || exit
# A compile without a list (preprocessing only, a probe) has nothing to keep.
[ -n "$depfile" ] && [ -n "$object" ] || exit 0
cp -f -- "$depfile" "$object.rooms.d"
