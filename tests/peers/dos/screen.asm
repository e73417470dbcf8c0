; SCREEN.COM: writes SCREEN.TXT, the BIOS video mode as one byte and then the 25 lines of the
; text screen (80 characters and CR LF each), so that a test can see what a program left on
; the screen and that DOS still runs programs after it.
        org 100h
        cpu 8086

        cld
        mov ah, 0Fh
        int 10h
        mov [buffer], al
        mov bx, 0B800h
        cmp al, 7
        jne .colour
        mov bx, 0B000h
.colour:
        push ds
        mov ds, bx
        xor si, si
        mov di, buffer + 1
        mov dx, 25
.line:
        mov cx, 80
.char:
        lodsw
        stosb
        loop .char
        mov ax, 0A0Dh
        stosw
        dec dx
        jnz .line
        pop ds
        mov dx, name
        xor cx, cx
        mov ah, 3Ch
        int 21h
        jc .fail
        mov bx, ax
        mov dx, buffer
        mov cx, 1 + 25 * 82
        mov ah, 40h
        int 21h
        mov ah, 3Eh
        int 21h
        mov ax, 4C00h
        int 21h
.fail:
        mov ax, 4C01h
        int 21h

name    db 'SCREEN.TXT', 0
buffer:
