; The DOS player that `pc98drv dos-player` writes: a real-mode .COM program that plays a call script
; on a real DOS, as `pc98drv run` plays it on the machine model. This file is the fixed
; interpreter; the command appends the compiled script (the header and the call table below)
; directly behind it, at `table`.
;
; What it does:
;   1. moves its stack below the end of its data and shrinks its memory block to what it uses;
;   2. allocates a block for the driver image (the file's paragraphs plus the header's minimum
;      extra), loads the image into it with EXEC "load overlay" (int 21h 4B03h);
;   3. optionally takes all but N paragraphs of the free memory, so that the driver's own
;      allocations meet a nearly full machine;
;   4. plays the statements: the hand-shake (a far call to offset 0 of the image with a parameter
;      block holding the caller magic) and the entries, each a far call through the entry table
;      with the arguments pushed in table order; each call's result and output cells go to the
;      log, LOG.TXT, in the log format of `pc98drv run`;
;   5. writes WORKBUF.DAT (the work buffer, empty when none is allocated), then shows the planes
;      (16-colour mode, graphics on, text off, the power-on analog palette), writes PLANES.DAT
;      (the four 32 KB windows A800h, B000h, B800h, E000h) and, when asked, has the emulator take
;      a screenshot through its integration device;
;   6. writes STATUS.TXT ("ok", or "failed LINE: ENTRY: REASON") and exits with status 0 when
;      every call was made, 3 when one could not be, 2 when the image could not be loaded.
;
; Before every statement it tells an emulator hook which line of the script runs (int F1h with
; AX = PC98DRV_MARKER_LINE, BX = the line, CX = the entry), so that the hook's platform trace
; names the lines; it does so only when vector F1h is set. The entries' numbers, the result
; kinds, the parameter block's offsets and the markers are the entry table's (entries.inc, from
; src/entries/).
;
; Header at `table` (words little-endian, offsets are offsets in the program's segment):
;   +0  word   offset of the first statement
;   +2  word   first byte behind the table and the blocks: the cells and the stack follow it
;   +4  word   paragraphs to leave free (--fill-memory), FFFFh for none
;   +6  word   flags: bit 0 take a screenshot at the end
;   +8  14     the image file name, NUL-terminated
; A statement:
;   byte kind: 0 end, 1 call, 2 hand-shake
;   word the script line
;   hand-shake: word the caller magic
;   call: byte entry index, byte result kind (PC98DRV_RESULT_*),
;         byte length + text of the log prefix ("LINE: EntryName"), byte argument count, then per
;         argument, in the order pushed, a byte form and its operand:
;           0 word          word value
;           1 far literal   word offset, word segment
;           2 in program    word offset in the program's segment (blocks and strings)
;           3 output cell   byte bytes to log (16 zero bytes are set aside for it)
;           4 @workbuffer   (none)
        cpu     8086
        org     100h

%include "entries.inc"

CELL_BYTES      equ     16
STACK_BYTES     equ     800h
LOG_FLUSH_AT    equ     600h
MAX_CELLS       equ     8

        jmp     start

image_name_at   equ     table + 8

msg_load        db      "cannot load the driver image$"
log_name        db      "LOG.TXT", 0
work_name       db      "WORKBUF.DAT", 0
planes_name     db      "PLANES.DAT", 0
status_name     db      "STATUS.TXT", 0
text_ok         db      "ok", 13, 10
text_ok_end:
text_failed     db      "failed "
text_failed_end:
text_workbuffer db      ": @workbuffer: no work buffer is allocated (OpenGraphics first)", 13, 10
text_workbuffer_end:
text_equals     db      " = "
text_arg        db      " arg"
hex_digits      db      "0123456789ABCDEF"
; The display's power-on analog palette, green, red, blue for codes 0..15 (4 bits a gun).
palette         db      0,0,0, 0,0,7, 0,7,0, 0,7,7, 7,0,0, 7,0,7, 7,7,0, 7,7,7
                db      4,4,4, 0,0,15, 0,15,0, 0,15,15, 15,0,0, 15,0,15, 15,15,0, 15,15,15

start:
        cld
        ; The stack goes behind the table, the log buffer and the cells; the block shrinks to that.
        mov     bx, [table+2]
        add     bx, 1
        and     bx, 0FFFEh
        mov     [log_buf], bx
        add     bx, LOG_FLUSH_AT + 200h
        mov     [cell_area], bx
        add     bx, CELL_BYTES * MAX_CELLS + STACK_BYTES
        mov     sp, bx
        add     bx, 15
        mov     cl, 4
        shr     bx, cl
        mov     ah, 4Ah
        int     21h

        ; Does a hook answer int F1h? Only then are lines marked.
        xor     ax, ax
        mov     es, ax
        mov     ax, [es:PC98DRV_TRAP_VECTOR*4]
        or      ax, [es:PC98DRV_TRAP_VECTOR*4+2]
        mov     [have_hook], ax
        push    ds
        pop     es

        call    load_image
        jnc     .loaded
        mov     dx, msg_load
        mov     ah, 09h
        int     21h
        mov     ax, 4C02h
        int     21h
.loaded:
        ; The log file, written as the calls go.
        mov     dx, log_name
        call    create_file
        mov     [log_handle], ax

        call    fill_memory

        mov     si, [table]
.next:
        lodsb
        cmp     al, 0
        je      .done
        mov     [kind], al
        lodsw
        mov     [line], ax
        mov     [statement], si
        call    mark_line
        cmp     byte [kind], 2
        jne     .call
        lodsw
        call    handshake
        jmp     .next
.call:
        call    play_call
        jc      .failed
        jmp     .next
.done:
        call    flush_log
        call    write_outputs
        mov     dx, text_ok
        mov     cx, text_ok_end - text_ok
        call    write_status
        mov     ax, 4C00h
        int     21h
.failed:
        call    flush_log
        ; "failed LINE: EntryName: @workbuffer: ..."
        mov     dx, status_name
        call    create_file
        mov     bx, ax
        mov     dx, text_failed
        mov     cx, text_failed_end - text_failed
        mov     ah, 40h
        int     21h
        mov     si, [statement]
        add     si, 2                   ; index, result kind, then the prefix
        mov     cl, [si]
        xor     ch, ch
        lea     dx, [si+1]
        mov     ah, 40h
        int     21h
        mov     dx, text_workbuffer
        mov     cx, text_workbuffer_end - text_workbuffer
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C03h
        int     21h

; Tells the hook the line about to run (BX) and its entry (CX, FFFFh for the hand-shake): a hook
; that watches a real-mode image sees no trap that would name the entry.
mark_line:
        cmp     word [have_hook], 0
        je      .none
        mov     cx, 0FFFFh
        cmp     byte [kind], 2
        je      .mark
        mov     bx, [statement]
        mov     cl, [bx]
        xor     ch, ch
.mark:
        mov     ax, PC98DRV_MARKER_LINE
        mov     bx, [line]
        int     PC98DRV_TRAP_VECTOR
.none:
        ret

; DX the name: creates (truncates) the file; AX its handle. A file that cannot be made ends
; the program with status 2.
create_file:
        mov     ah, 3Ch
        xor     cx, cx
        int     21h
        jnc     .ok
        mov     ax, 4C02h
        int     21h
.ok:
        ret

; DX:CX the text: STATUS.TXT holds it.
write_status:
        push    cx
        push    dx
        mov     dx, status_name
        call    create_file
        mov     bx, ax
        pop     dx
        pop     cx
        mov     ah, 40h
        int     21h
        mov     ah, 3Eh
        int     21h
        ret

; Loads the image file with EXEC "load overlay" into a block of its own. CF on failure.
load_image:
        mov     dx, image_name_at
        mov     ax, 3D00h
        int     21h
        jc      .fail
        mov     bx, ax
        mov     dx, header
        mov     cx, 32
        mov     ah, 3Fh
        int     21h
        jc      .close_fail
        mov     ax, 4202h               ; the file's size
        xor     cx, cx
        xor     dx, dx
        int     21h
        jc      .close_fail
        push    ax
        push    dx
        mov     ah, 3Eh
        int     21h
        pop     dx
        pop     ax
        ; paragraphs = ceil(size / 16) + the header's minimum extra
        add     ax, 15
        adc     dx, 0
        mov     cx, 4
.shift:
        shr     dx, 1
        rcr     ax, 1
        loop    .shift
        add     ax, [header+0Ah]
        mov     bx, ax
        mov     ah, 48h
        int     21h
        jc      .fail
        mov     [image_seg], ax
        mov     [overlay], ax
        mov     [overlay+2], ax
        mov     dx, image_name_at
        mov     bx, overlay
        mov     ax, 4B03h
        int     21h
        push    ds
        pop     es
        jc      .fail
        clc
        ret
.close_fail:
        mov     ah, 3Eh
        int     21h
.fail:
        stc
        ret

; --fill-memory: a block that takes the largest free block but N paragraphs (its own control
; block takes one more), so that N paragraphs stay free.
fill_memory:
        mov     dx, [table+4]
        cmp     dx, 0FFFFh
        je      .none
        mov     bx, 0FFFFh
        mov     ah, 48h
        int     21h
        jnc     .none                   ; cannot happen below 1 MiB
        mov     ax, bx
        sub     ax, dx
        jbe     .none
        dec     ax
        jz      .none
        mov     bx, ax
        mov     ah, 48h
        int     21h
.none:
        ret

; AX the magic: InitDriver through offset 0 of the image.
handshake:
        push    si
        mov     [param+PC98DRV_PARAM_CALLER_MAGIC], ax
        push    ds
        mov     ax, param
        push    ax
        mov     word [target], 0
        mov     ax, [image_seg]
        mov     [target+2], ax
        call    far [target]
        mov     ax, [param+PC98DRV_PARAM_ENTRY_TABLE]
        mov     [entries], ax
        mov     ax, [param+PC98DRV_PARAM_ENTRY_TABLE+2]
        mov     [entries+2], ax
        pop     si
        ret

; Sets [target] to entry AL of the table the hand-shake handed over.
entry_target:
        push    es
        push    bx
        les     bx, [entries]
        xor     ah, ah
        add     ax, ax
        add     bx, ax
        mov     ax, [es:bx]
        mov     [target], ax
        mov     ax, es
        mov     [target+2], ax
        pop     bx
        pop     es
        ret

; One call statement at SI. CF when it could not be made; SI behind it otherwise.
play_call:
        lodsb
        mov     [index], al
        lodsb
        mov     [result_kind], al
        mov     [prefix], si
        lodsb
        xor     ah, ah
        add     si, ax
        lodsb
        mov     [arg_count], al
        mov     [args], si
        ; First pass: the cells zeroed and the arguments pushed, in order.
        mov     [sp_before], sp
        mov     di, [cell_area]
        mov     cl, [arg_count]
        xor     ch, ch
        jcxz    .pushed
.arg:
        lodsb
        cmp     al, 0
        je      .word
        cmp     al, 1
        je      .literal
        cmp     al, 2
        je      .local
        cmp     al, 3
        je      .cell
        ; @workbuffer: where GetWorkBuffer says it is now
        push    cx
        push    si
        push    di
        mov     al, PC98DRV_ENTRY_GET_WORK_BUFFER
        call    entry_target
        call    far [target]
        pop     di
        pop     si
        pop     cx
        test    dx, dx
        jz      .no_work_buffer
        push    dx
        push    ax
        jmp     .next_arg
.word:
        lodsw
        push    ax
        jmp     .next_arg
.literal:
        lodsw
        mov     bx, ax
        lodsw
        push    ax
        push    bx
        jmp     .next_arg
.local:
        lodsw
        push    ds
        push    ax
        jmp     .next_arg
.cell:
        lodsb
        push    cx
        mov     cx, CELL_BYTES / 2
        xor     ax, ax
        mov     bx, di
        push    ds                      ; an entry keeps DS, not ES
        pop     es
        rep     stosw
        pop     cx
        push    ds
        push    bx
.next_arg:
        loop    .arg
.pushed:
        mov     [after_args], si
        mov     al, [index]
        call    entry_target
        call    far [target]
        mov     [result], ax
        mov     [result+2], dx
        mov     sp, [sp_before]         ; the entry removed its arguments; this only checks nothing
        call    log_results
        mov     si, [after_args]
        clc
        ret
.no_work_buffer:
        mov     sp, [sp_before]
        stc
        ret

; The log lines of the call just made.
log_results:
        mov     al, [result_kind]
        cmp     al, PC98DRV_RESULT_NONE
        je      .cells
        call    log_prefix
        mov     si, text_equals
        mov     cx, 3
        call    log_bytes
        mov     al, [result_kind]
        cmp     al, PC98DRV_RESULT_WORD
        je      .word
        cmp     al, PC98DRV_RESULT_BYTE
        je      .byte
        mov     ax, [result+2]
        call    log_hex4
        mov     al, ':'
        call    log_char
        mov     ax, [result]
        call    log_hex4
        jmp     .end_result
.byte:
        mov     ax, [result]
        xor     ah, ah
        call    log_decimal
        jmp     .end_result
.word:
        mov     ax, [result]
        call    log_decimal
.end_result:
        mov     al, 10
        call    log_char
.cells:
        ; Second pass over the arguments: one line per cell, its bytes in memory order.
        mov     si, [args]
        mov     di, [cell_area]
        mov     byte [arg_number], 0
        mov     cl, [arg_count]
        xor     ch, ch
        jcxz    .end
.arg:
        inc     byte [arg_number]
        lodsb
        cmp     al, 0
        je      .skip2
        cmp     al, 1
        je      .skip4
        cmp     al, 2
        je      .skip2
        cmp     al, 3
        je      .cell
        jmp     .next
.skip4:
        add     si, 2
.skip2:
        add     si, 2
        jmp     .next
.cell:
        lodsb
        push    cx
        push    si
        mov     [cell_bytes], al
        call    log_prefix
        mov     si, text_arg
        mov     cx, 4
        call    log_bytes
        mov     al, [arg_number]
        xor     ah, ah
        call    log_decimal
        mov     al, ' '
        call    log_char
        mov     al, '='
        call    log_char
        mov     cl, [cell_bytes]
        xor     ch, ch
        mov     bx, di
        jcxz    .cell_end
.byte_out:
        mov     al, ' '
        call    log_char
        mov     al, [bx]
        call    log_hex2
        inc     bx
        loop    .byte_out
.cell_end:
        mov     al, 10
        call    log_char
        add     di, CELL_BYTES
        pop     si
        pop     cx
.next:
        loop    .arg
.end:
        ret

; "LINE: EntryName" of the current call.
log_prefix:
        push    si
        mov     si, [prefix]
        lodsb
        mov     cl, al
        xor     ch, ch
        call    log_bytes
        pop     si
        ret

; CX bytes at DS:SI into the log.
log_bytes:
        jcxz    .end
.next:
        lodsb
        call    log_char
        loop    .next
.end:
        ret

log_char:
        push    bx
        mov     bx, [log_used]
        add     bx, [log_buf]
        mov     [bx], al
        inc     word [log_used]
        pop     bx
        cmp     word [log_used], LOG_FLUSH_AT
        jb      .end
        call    flush_log
.end:
        ret

flush_log:
        push    ax
        push    bx
        push    cx
        push    dx
        mov     cx, [log_used]
        jcxz    .end
        mov     bx, [log_handle]
        mov     dx, [log_buf]
        mov     ah, 40h
        int     21h
        mov     word [log_used], 0
.end:
        pop     dx
        pop     cx
        pop     bx
        pop     ax
        ret

; AX as unsigned decimal.
log_decimal:
        push    bx
        push    cx
        push    dx
        mov     bx, 10
        xor     cx, cx
.divide:
        xor     dx, dx
        div     bx
        push    dx
        inc     cx
        test    ax, ax
        jnz     .divide
.digit:
        pop     ax
        add     al, '0'
        call    log_char
        loop    .digit
        pop     dx
        pop     cx
        pop     bx
        ret

log_hex4:
        push    ax
        mov     al, ah
        call    log_hex2
        pop     ax
log_hex2:
        push    ax
        push    bx
        push    cx
        mov     bx, hex_digits
        push    ax
        mov     cl, 4
        shr     al, cl
        xlatb
        call    log_char
        pop     ax
        and     al, 0Fh
        xlatb
        call    log_char
        pop     cx
        pop     bx
        pop     ax
        ret

; The work buffer, the planes as the display shows them, the screenshot.
write_outputs:
        mov     dx, work_name
        call    create_file
        mov     [file], ax
        mov     al, PC98DRV_ENTRY_GET_WORK_BUFFER
        call    entry_target
        call    far [target]
        test    dx, dx
        jz      .no_work_buffer
        push    ds
        mov     bx, [file]
        mov     cx, 4000h
        mov     ds, dx
        mov     dx, ax
        mov     ah, 40h
        int     21h
        pop     ds
.no_work_buffer:
        mov     bx, [file]
        mov     ah, 3Eh
        int     21h

        call    show_planes

        mov     dx, planes_name
        call    create_file
        mov     [file], ax
        mov     si, plane_segments
        mov     cx, 4
.plane:
        push    cx
        push    ds
        mov     bx, [file]
        mov     ax, [si]
        mov     cx, 8000h
        xor     dx, dx
        mov     ds, ax
        mov     ah, 40h
        int     21h
        pop     ds
        add     si, 2
        pop     cx
        loop    .plane
        mov     bx, [file]
        mov     ah, 3Eh
        int     21h

        test    word [table+6], 1
        jz      .no_screenshot
        call    screenshot
.no_screenshot:
        ret

; 16-colour operation (which also maps E000h), the whole 400-line graphics screen shown, the
; text layer hidden, the power-on analog palette.
show_planes:
        mov     al, 01h
        out     6Ah, al
        mov     ah, 42h
        mov     ch, 0C0h
        int     18h
        mov     ah, 40h
        int     18h
        mov     ah, 0Dh
        int     18h
        mov     si, palette
        xor     bl, bl
.entry:
        mov     al, bl
        out     0A8h, al
        lodsb
        out     0AAh, al                ; green
        lodsb
        out     0ACh, al                ; red
        lodsb
        out     0AEh, al                ; blue
        inc     bl
        cmp     bl, 16
        jb      .entry
        ret

; Three vertical retraces, so that the screen shows the new palette, then DOSBox-X's
; integration device (ports DB28h..DB2Ah) takes the screenshot; its register reads 1 until the
; picture is written.
screenshot:
        mov     cx, 3
.frame:
        call    wait_retrace
        loop    .frame
        mov     ax, 0C54010h & 0FFFFh
        mov     dx, 0C54010h >> 16
        call    device_index
        mov     ax, 1
        xor     dx, dx
        call    device_write
        mov     cx, 0FFFFh
.poll:
        call    wait_retrace
        mov     ax, 0C54010h & 0FFFFh
        mov     dx, 0C54010h >> 16
        call    device_index
        call    device_read
        test    al, 1
        jz      .done
        loop    .poll
.done:
        ret

wait_retrace:
        push    cx
        mov     cx, 0FFFFh
.out:
        in      al, 0A0h
        test    al, 20h
        jz      .in
        loop    .out
.in:
        mov     cx, 0FFFFh
.wait:
        in      al, 0A0h
        test    al, 20h
        jnz     .end
        loop    .wait
.end:
        pop     cx
        ret

; DX:AX the register index, four bytes to DB28h.
device_index:
        push    dx
        push    ax
        mov     dx, 0DB2Ah
        out     dx, al
        mov     dx, 0DB28h
        jmp     device_out4
; DX:AX the value, four bytes to DB29h.
device_write:
        push    dx
        push    ax
        mov     dx, 0DB2Ah
        out     dx, al
        mov     dx, 0DB29h
device_out4:
        pop     ax
        out     dx, al
        mov     al, ah
        out     dx, al
        pop     ax
        out     dx, al
        mov     al, ah
        out     dx, al
        ret
; AX the low word of the register's value, from DB29h.
device_read:
        mov     dx, 0DB2Ah
        out     dx, al
        mov     dx, 0DB29h
        in      al, dx
        mov     ah, al
        in      al, dx
        xchg    al, ah
        push    ax
        in      al, dx
        in      al, dx
        pop     ax
        ret

plane_segments  dw      0A800h, 0B000h, 0B800h, 0E000h

        align   2
have_hook       dw      0
image_seg       dw      0
overlay         dw      0, 0
entries         dw      0, 0
target          dw      0, 0
param           times 12 db 0
header          times 32 db 0
log_handle      dw      0
log_buf         dw      0
log_used        dw      0
cell_area       dw      0
file            dw      0
line            dw      0
statement       dw      0
prefix          dw      0
args            dw      0
after_args      dw      0
sp_before       dw      0
result          dw      0, 0
kind            db      0
index           db      0
result_kind     db      0
arg_count       db      0
arg_number      db      0
cell_bytes      db      0

        align   2
table:
